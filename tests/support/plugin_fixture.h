#pragma once
// A host with the real Padtrail module loaded from disk, on a data folder of
// its own that is removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "Padtrail.h"
#include "plugin_host.h"
#include "raster.h"

class TempFolder {
  public:
    // In the temporary folder, or in `base`.
    explicit TempFolder(
        const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::random_device random;
        path_ = base / ("padtrail-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A file's bytes as they are.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A text file as the program reads it: its lines end in a line feed, also
// where Windows stores CR LF.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PluginTest : public ::testing::Test {
  protected:
    void SetUp() override { host = std::make_unique<host::Host>(data.path()); }

    Padtrail& Load() {
        std::string error;
        plugin = host->load(PADTRAIL_MODULE, error);
        EXPECT_NE(plugin, nullptr) << error;
        if (!plugin)
            throw std::runtime_error(error);
        return padtrail();
    }
    // The delayed cfg load runs 0.1 s after load.
    Padtrail& LoadAndSettle() {
        Load();
        host->game.advance(0.2);
        return padtrail();
    }
    void Unload() {
        host->unload(plugin);
        plugin = nullptr;
    }
    // A fresh host on the same data folder, as after a restart of the game.
    void Restart() {
        host.reset();
        plugin = nullptr;
        host = std::make_unique<host::Host>(data.path());
    }
    Padtrail& padtrail() { return *static_cast<Padtrail*>(plugin->object); }
    std::filesystem::path CfgPath() const { return data.path() / "cfg" / "Padtrail.cfg"; }
    void Console(const std::string& line) { host->console.execute(line); }

    // Game state in which the view records and draws.
    void EnterTraining() {
        host->game.mode = host::GameMode::training;
        host->game.local_car_present = true;
        host->game.car_count = 1;
    }
    void Tick(float steer, float pitch, bool jump) {
        host->game.local_input = ControllerInput{};
        host->game.local_input.Steer = steer;
        host->game.local_input.Pitch = pitch;
        host->game.local_input.Jump = jump ? 1 : 0;
        host->game.tick();
    }

    TempFolder data;
    std::unique_ptr<host::Host> host;
    host::LoadedPlugin* plugin = nullptr;
};
