#pragma once
// CPU time, for --stats: what the program's work costs, apart from the time
// it waits.

namespace padtrail_live {

// CPU seconds used so far by the calling thread.
double thread_cpu_seconds();
// CPU seconds used so far by the whole process, every thread of it (Mesa's
// rendering threads, when it draws in software, included).
double process_cpu_seconds();

}  // namespace padtrail_live
