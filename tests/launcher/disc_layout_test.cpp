// The example disc of the launcher's README, built from the README's own blocks and run
// through the resolvers: each folder is listed as the tree says and starts what it says, and
// the manual page shows the same tree and files.
#include "launcher/product_resolver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace zendrik::launcher;

namespace {

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines of the indented block that starts with `first` (without the indent), or of the
// one that follows the line `title`.
std::vector<std::string> readmeBlock(const std::vector<std::string>& lines, const std::string& first,
                                     const std::string& title = {})
{
    std::vector<std::string> block;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool starts = title.empty() ? lines[i] == "    " + first : lines[i] == title;
        if (!starts)
            continue;
        std::size_t j = title.empty() ? i : i + 2;  // a titled block comes after a blank line
        for (; j < lines.size() && lines[j].rfind("    ", 0) == 0; ++j)
            block.push_back(lines[j].substr(4));
        break;
    }
    return block;
}

// The literal blocks (``` ... ```) of a manual page's source, its escaped backslashes undone.
std::vector<std::vector<std::string>> manualBlocks(const std::vector<std::string>& lines)
{
    std::vector<std::vector<std::string>> blocks;
    std::optional<std::vector<std::string>> open;
    for (const std::string& line : lines) {
        if (line == "```") {
            if (open) {
                blocks.push_back(*open);
                open.reset();
            } else {
                open.emplace();
            }
        } else if (open) {
            open->push_back(std::regex_replace(line, std::regex(R"(\\\\)"), "\\"));
        }
    }
    return blocks;
}

struct Entry {
    std::string path;  // below the disc, folders ending with '/'
    std::string note;  // what the tree says beside it
};

// "|   |-- name      note": the depth is where the name starts, four columns a level.
std::vector<Entry> treeEntries(const std::vector<std::string>& tree)
{
    std::vector<Entry> entries;
    std::vector<std::string> folders;
    const std::regex line(R"(^((?:\|   |    )*)(?:\|-- |`-- )(\S+)(?:\s{2,}(.*))?$)");
    for (std::size_t i = 1; i < tree.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(tree[i], m, line)) {
            ADD_FAILURE() << "not a tree line: " << tree[i];
            continue;
        }
        const std::size_t depth = m[1].length() / 4;
        folders.resize(depth);
        std::string path;
        for (const std::string& folder : folders)
            path += folder;
        path += m[2].str();
        entries.push_back({path, m[3].str()});
        if (path.back() == '/')
            folders.push_back(m[2].str());
    }
    return entries;
}

std::string crlf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

TEST(DiscLayout, TheReadmeExampleIsWhatTheResolversFind)
{
    const std::vector<std::string> readme = linesOf(testsupport::readFile(LAUNCHER_README));
    const std::vector<std::string> tree = readmeBlock(readme, "disc/               setup's current directory");
    ASSERT_GT(tree.size(), 5u) << "no example tree in the README";
    const std::vector<Entry> entries = treeEntries(tree);

    testsupport::TempDir disc;
    std::map<std::string, std::vector<std::string>> contents;
    for (const Entry& entry : entries) {
        if (entry.path.back() == '/') {
            disc.mkdir(entry.path);
            continue;
        }
        const std::vector<std::string> block = readmeBlock(readme, "", "`" + entry.path + "`:");
        contents[entry.path] = block;
        disc.write(entry.path, crlf(block));
    }
    ASSERT_FALSE(contents["Toolbox/install.ini"].empty()) << "the README gives no install.ini";

    testsupport::ScopedCurrentDir inDisc(disc.path());
    std::map<std::string, std::string> listed;  // folder name -> shown name
    for (const Product& product : FindProducts()) {
        const std::string folder(product.folder.view());
        listed[folder.substr(folder.rfind('\\') + 1)] = std::string(product.name.view());
    }
    const std::regex listedAs(R"re(^listed as "([^"]*)", starts (\S+)$)re");
    std::size_t products = 0;
    for (const Entry& entry : entries) {
        if (entry.path.back() != '/' || entry.path.find('/') != entry.path.size() - 1)
            continue;  // only the folders beside setup are products
        const std::string name = entry.path.substr(0, entry.path.size() - 1);
        SCOPED_TRACE(name);
        std::smatch m;
        if (std::regex_match(entry.note, m, listedAs)) {
            ++products;
            const auto shown = listed.find(name);
            EXPECT_EQ(shown == listed.end() ? "(not listed)" : shown->second, m[1].str());
            const CString folder = CString(disc.path().c_str()) + "\\" + name.c_str();
            EXPECT_EQ(std::string(GetSetupCommand(folder).view()), disc.path() + "\\" + name + "\\" + m[2].str());
        } else {
            EXPECT_EQ(entry.note.rfind("not listed: ", 0), 0u) << entry.note;
            EXPECT_EQ(listed.count(name), 0u) << "listed all the same";
        }
    }
    EXPECT_EQ(listed.size(), products) << "products the tree does not show";
    EXPECT_GE(products, 3u);
    EXPECT_EQ(std::string(GetButtonText(CString(disc.path().c_str()) + "\\Toolbox", "&Setup").view()), "&Install");
    EXPECT_EQ(std::string(GetInfoText("built in").view()), crlf(contents["info.txt"]));

    // The manual page shows the same tree and the same files.
    const auto manual = manualBlocks(linesOf(testsupport::readFile(LAUNCHER_MANUAL)));
    auto shows = [&](const std::vector<std::string>& block) {
        return std::find(manual.begin(), manual.end(), block) != manual.end();
    };
    EXPECT_TRUE(shows(tree)) << "setup(1) shows another tree";
    for (const auto& [path, block] : contents) {
        if (!block.empty()) {
            EXPECT_TRUE(shows(block)) << "setup(1) shows another " << path;
        }
    }
}

}  // namespace
