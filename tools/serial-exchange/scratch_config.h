// A configuration home of the program's own for the length of one run: XDG_CONFIG_HOME points
// at a fresh temporary folder, so the user's port map and profiles are never touched.
#pragma once

#include <optional>
#include <string>

namespace zendrik::exchange {

class ScratchConfig {
public:
    // Nothing (errno set) when the folder cannot be made.
    static std::optional<ScratchConfig> create();
    ScratchConfig(ScratchConfig&& other) noexcept;
    ~ScratchConfig();
    ScratchConfig(const ScratchConfig&) = delete;
    ScratchConfig& operator=(const ScratchConfig&) = delete;
    ScratchConfig& operator=(ScratchConfig&&) = delete;

    const std::string& path() const { return m_path; }

private:
    explicit ScratchConfig(std::string path) : m_path(std::move(path)) {}
    std::string m_path;
};

}  // namespace zendrik::exchange
