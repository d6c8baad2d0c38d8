// The text-mode stream against a model of the C run time's text mode: CR LF reads as LF, a
// lone CR stays, 0x1A ends the data; whatever the buffer size and however the reads are cut
// (bytes, lines, blocks), the stream delivers exactly the model's bytes.
#include "fuzz_input.h"
#include "platform/base.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string model(std::string_view raw)
{
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\x1a')
            break;
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        out.push_back(raw[i]);
    }
    return out;
}

std::string g_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_path = fuzzing::scratchFile("zendrik-text-stream");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::FuzzInput input(data, size);
    zendrik::base::FileStream::Options options;
    options.bufferSize = 1 + input.take<std::uint8_t>() % 16;
    const std::uint8_t cuts = input.take<std::uint8_t>();
    const std::string_view raw = input.rest();
    {
        const int fd = open(g_path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0 || write(fd, raw.data(), raw.size()) != static_cast<ssize_t>(raw.size()))
            std::abort();
        close(fd);
    }
    auto stream = zendrik::base::FileStream::open(g_path, options);
    if (!stream)
        std::abort();
    std::string got;
    for (int step = 0;; ++step) {
        const int how = (cuts >> (2 * (step % 4))) & 3;
        if (how == 0) {
            const int c = stream->get();
            if (c < 0)
                break;
            got.push_back(static_cast<char>(c));
        } else if (how == 1) {
            std::string line;
            if (!stream->readLine(line))
                break;
            got += line;
        } else {
            char block[7];
            const auto n = stream->read(block, how == 2 ? 1 : sizeof block);
            if (n <= 0)
                break;
            got.append(block, static_cast<std::size_t>(n));
        }
    }
    if (got != model(raw) || stream->error())
        std::abort();
    return 0;
}
