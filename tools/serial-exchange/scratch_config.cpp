#include "scratch_config.h"

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace zendrik::exchange {

std::optional<ScratchConfig> ScratchConfig::create()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base == '/' ? base : "/tmp") + "/zendrik-exchange-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        return std::nullopt;
    ScratchConfig config(buffer.data());
    setenv("XDG_CONFIG_HOME", config.m_path.c_str(), 1);
    return config;
}

ScratchConfig::ScratchConfig(ScratchConfig&& other) noexcept
    : m_path(std::exchange(other.m_path, {}))
{
}

ScratchConfig::~ScratchConfig()
{
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace zendrik::exchange
