// The file operations under the atomic INI store: safe opening, the sibling lock, the
// replace-by-rename and the clean-up after killed writers. Private to the store.
#pragma once

#include <string>

namespace zendrik::base::store {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { int fd = m_fd; m_fd = -1; return fd; }

private:
    int m_fd;
};

std::string folderOf(const std::string& path);

// The file a store path names: links of its last component followed to their end (relative
// targets against the link's folder), so a linked store is written where its target lives.
std::string followLinks(std::string path);

// Opens a store for reading without ever blocking (a FIFO at the path would wait for a
// writer): -1 with errno ENOENT when absent, EACCES for anything but a regular file.
int openForReading(const std::string& path);

// The whole file: true with its bytes, true with nothing when it does not exist, false with
// errno when it exists and cannot be read.
bool readAll(const std::string& path, std::string& bytes);

// false with errno EACCES when the file exists without the owner's write bit: a store made
// read-only stays as it is, also for root, whom permissions would not stop.
bool mayReplace(const std::string& path);

// Replaces `path` by a file holding `bytes`: temporary sibling, fsync, rename, fsync folder.
bool replaceFile(const std::string& path, const std::string& bytes);

// Removes "<path>.tmp-XXXXXX" files that a writer killed before its rename left, only
// regular files of this user older than a minute. Called under the store's lock, so no
// writer of ours is between its write and its rename.
void removeStaleTemporaries(const std::string& path);

// The exclusive lock on "<file>.lock", held while the object lives. The lock file is never
// renamed or removed, so every writer locks the same inode; a link or anything but a regular
// file there is refused (EACCES), never followed.
class StoreLock {
public:
    explicit StoreLock(const std::string& path);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace zendrik::base::store
