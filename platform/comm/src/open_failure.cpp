/*
 * Turns a failed port open into one line of text for the user. completeOpenFailureFacts() goes
 * first: it stats the device and adds its group, mode and owner after a permission error, or the
 * holding process when the port is busy. describeOpenFailure() then builds the sentence from those
 * facts alone, without touching the system. Lookups that fail leave their fact empty or fall back
 * to a number, so the text gets shorter or plainer instead of failing.
 */
#include "open_failure.h"

#include "platform/base.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace zendrik::comm {

namespace {

// Words for the failures a port open meets; others in the C library's English.
std::string reasonOf(int error)
{
    switch (error) {
    case ENOENT: return "no such device";
    case ENXIO:
    case ENODEV: return "no device answers behind this node";
    case EIO: return "input/output error (no UART answers at this port)";
    case ENOTDIR:
    case EISDIR: return "not a device but a folder";
    case ENOTTY: return "not a serial device";
    case EACCES:
    case EPERM: return "permission denied";
    default: break;
    }
    return base::errnoText(error);
}

std::string commandOf(pid_t pid)
{
    // If the process has ended by now the read fails and the name stays empty; describeHolder()
    // then leaves out the parentheses.
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::string describeHolder(pid_t pid)
{
    // Can only come from flockHolder(), since descriptorHolder() skips this process.
    if (pid == ::getpid())
        return "this process (" + std::to_string(pid) + "), through another handle or object";
    const std::string command = commandOf(pid);
    return "process " + std::to_string(pid) + (command.empty() ? "" : " (" + command + ")");
}

// flock holders: "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF".
pid_t flockHolder(const struct stat& device)
{
    std::ifstream in("/proc/locks");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, id;
        long pid = 0;
        // A line with "->" after its number is a waiter queued behind a lock, not its holder.
        if (!(fields >> number >> kind) || kind == "->")
            continue;
        if (!(fields >> mode >> access >> pid >> id) || kind != "FLOCK")
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        // Major and minor are hexadecimal and the inode is decimal: "00:05:87" is device 0:5,
        // inode 87.
        if (std::sscanf(id.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3)
            continue;
        // The lock is on the node's inode, so this compares st_dev, the file system the node lives
        // on, and not st_rdev. Pids of 0 or below are passed over, as 0 means "no holder" to the
        // caller.
        if (makedev(major, minor) == device.st_dev && inode == device.st_ino && pid > 0)
            return static_cast<pid_t>(pid);
    }
    return 0;
}

// Without a lock (a program that took exclusive mode only) the first other process with the
// device open.
pid_t descriptorHolder(const struct stat& device)
{
    DIR* processes = opendir("/proc");
    if (!processes)
        return 0;
    pid_t found = 0;
    while (dirent* entry = readdir(processes)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Entries such as "self" or "locks" leave unparsed text at end, so only purely numeric
        // names count as processes.
        if (*end || pid <= 0 || pid == ::getpid())
            continue;
        const std::string folder = "/proc/" + std::string(entry->d_name) + "/fd";
        // Fails for processes whose descriptors this user may not list; they are skipped, so a
        // busy port can end up without a named holder.
        DIR* descriptors = opendir(folder.c_str());
        if (!descriptors)
            continue;
        while (dirent* fd = readdir(descriptors)) {
            struct stat target {};
            // stat() follows the descriptor's link to the open file. Comparing st_rdev finds the
            // device itself, even when it was opened through another node or a symbolic link.
            if (fd->d_name[0] != '.' && ::stat((folder + "/" + fd->d_name).c_str(), &target) == 0
                && S_ISCHR(target.st_mode) && target.st_rdev == device.st_rdev) {
                found = static_cast<pid_t>(pid);
                break;
            }
        }
        closedir(descriptors);
        if (found)
            break;
    }
    closedir(processes);
    return found;
}

std::string groupName(gid_t gid)
{
    // The entry's strings live in this buffer, so the name is copied into the returned string
    // before the buffer goes. An unknown gid, or an entry too large for the buffer, gives the
    // number as text.
    std::vector<char> buffer(4096);
    group entry {};
    group* result = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &result) == 0 && result)
        return result->gr_name;
    return std::to_string(gid);
}

std::string userName(uid_t uid)
{
    std::vector<char> buffer(4096);
    passwd entry {};
    passwd* result = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) == 0 && result)
        return result->pw_name;
    return std::to_string(uid);
}

}  // namespace

std::string describeOpenFailure(const OpenFailureFacts& facts)
{
    std::string text = facts.path + ": ";
    if (facts.busy) {
        text += "busy, held by " + (facts.holder.empty() ? std::string("another program") : facts.holder);
    } else {
        text += reasonOf(facts.osError);
        // The group is empty when the device could not be examined; the advice is then left out
        // and only the reason remains.
        if ((facts.osError == EACCES || facts.osError == EPERM) && !facts.group.empty()) {
            if (facts.groupMayOpen) {
                text += "; the device belongs to group " + facts.group + ": join it with \"sudo usermod -aG "
                    + facts.group + " $USER\" and log in again";
            } else {
                char mode[8];
                // The mask drops the file type bits: a character device with st_mode 020600 prints
                // as "0600". Four octal digits and the terminator fit the buffer.
                std::snprintf(mode, sizeof mode, "%04o", facts.mode & 07777);
                text += std::string("; its mode ") + mode + " (owner " + facts.owner + ", group " + facts.group
                    + ") does not let its group read and write it, so joining the group would not help";
            }
        }
    }
    if (facts.port.empty())
        return text;  // opened by its path, or the program named the device: no map was asked
    if (facts.mapped)
        text += " (" + facts.port + " is mapped to it in ports.ini)";
    else
        text += " (" + facts.port + " is not mapped and opens its default device; map it with zendrik-ports map "
            + facts.port + " DEVICE)";
    return text;
}

void completeOpenFailureFacts(OpenFailureFacts& facts)
{
    struct stat device {};
    // Without the node there is nothing to add; the facts stay as the caller filled them, and
    // osError still gives the reason.
    if (::stat(facts.path.c_str(), &device) != 0)
        return;
    if (facts.osError == EACCES || facts.osError == EPERM) {
        facts.group = groupName(device.st_gid);
        // Both bits are needed, as the port is read and written: 0660 passes, 0640 does not.
        facts.groupMayOpen = (device.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
        facts.mode = device.st_mode;
        facts.owner = userName(device.st_uid);
    }
    if (facts.busy) {
        pid_t pid = flockHolder(device);
        // The lock names its holder directly, so the slower walk through all processes runs only
        // when no lock matches, and only for a character device, since it compares device numbers.
        if (!pid && S_ISCHR(device.st_mode))
            pid = descriptorHolder(device);
        if (pid)
            facts.holder = describeHolder(pid);
    }
}

}  // namespace zendrik::comm
