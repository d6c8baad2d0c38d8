/*
 * Finds why a device does not open by trying the steps of an open in turn: looking up the path,
 * checking its type, opening, locking and reading terminal settings. The first step that fails
 * decides the answer, and when none does, the default diagnosis with no problem is returned.
 * Refused permission and a busy device are looked into further, through the user's groups and
 * through the descriptors of other processes under /proc. The trial descriptor is closed before
 * returning, which also gives up the lock.
 */
#include "port_diagnosis.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

namespace zendrik::ports {

namespace {

// A group id without an entry in the database is shown as its number.
std::string groupName(gid_t gid)
{
    if (const group* entry = getgrgid(gid))
        return entry->gr_name;
    return std::to_string(gid);
}

bool processHasGroup(gid_t gid)
{
    // Compared separately, because getgroups() need not include the effective group.
    if (getegid() == gid)
        return true;
    // With a size of 0 the call only returns the number of groups. If the second call then gives
    // another number or fails, the answer is false.
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    if (count > 0 && getgroups(count, groups.data()) == count)
        return std::find(groups.begin(), groups.end(), gid) != groups.end();
    return false;
}

// Whether the group database lists the user as a member: joined, but not in this session yet.
bool userListedInGroup(gid_t gid)
{
    const passwd* user = getpwuid(geteuid());
    const group* entry = getgrgid(gid);
    if (!user || !entry)
        return false;
    // The member list of a group commonly leaves out users who have it as their primary group, so
    // that one is compared by id.
    if (user->pw_gid == gid)
        return true;
    for (char** member = entry->gr_mem; *member; ++member) {
        if (std::strcmp(*member, user->pw_name) == 0)
            return true;
    }
    return false;
}

PortDiagnosis permissionDenied(const struct stat& info)
{
    const std::string group = groupName(info.st_gid);
    PortDiagnosis diagnosis{PortProblem::PermissionDenied, "permission denied"};
    // The device is opened for reading and writing, so the group needs both rights. With mode 0640
    // it lacks write, and advice to join the group would not help.
    if (!(info.st_mode & S_IRGRP) || !(info.st_mode & S_IWGRP)) {
        diagnosis.text += ": the device is open neither to you nor to its group \"" + group + "\"";
    } else if (processHasGroup(info.st_gid)) {
        // Tested before the group database, since a user whose session already has the group would
        // otherwise be told to log in again.
        diagnosis.text += " although you are in its group \"" + group + "\"";
    } else if (userListedInGroup(info.st_gid)) {
        diagnosis.text += ": you joined the device's group \"" + group
                          + "\", but this session started before; log in again (or run \"newgrp " + group + "\")";
    } else {
        diagnosis.text += ": the device belongs to group \"" + group + "\"; join it with \"sudo usermod -aG "
                          + group + " $USER\" and log in again";
    }
    return diagnosis;
}

PortDiagnosis busy(const std::string& device)
{
    const auto holders = deviceHolders(device);
    // An empty list does not mean that the device is free: the holder may belong to another user,
    // whose descriptors cannot be read here.
    if (holders.empty())
        return {PortProblem::Busy, "busy: another program holds it"};
    std::string text = "busy: held by";
    for (std::size_t i = 0; i < holders.size(); ++i)
        text += (i ? ", process " : " process ") + std::to_string(holders[i].pid) + " (" + holders[i].command + ")";
    return {PortProblem::Busy, text};
}

// Gives an empty line when the file cannot be read, for instance because the process has just
// ended.
std::string readLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

std::vector<DeviceHolder> deviceHolders(const std::string& device, const std::string& procRoot)
{
    std::vector<DeviceHolder> holders;
    struct stat target {};
    // stat() follows links, so a by-id link and the node behind it give the same device and inode
    // numbers to compare below.
    if (stat(device.c_str(), &target) != 0)
        return holders;
    DIR* processes = opendir(procRoot.c_str());
    if (!processes)
        return holders;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(processes)) {
        pid_t pid = 0;
        const char* name = entry->d_name;
        const char* end = name + std::strlen(name);
        // The whole name must be a number: "self" and "12a" are skipped. One too large for a pid
        // leaves it at 0 and is skipped too. This process is passed over because diagnosePort()
        // has the device open itself when it asks.
        if (std::from_chars(name, end, pid).ptr != end || pid <= 0 || pid == self)
            continue;
        const std::string folder = procRoot + "/" + name;
        DIR* descriptors = opendir((folder + "/fd").c_str());
        if (!descriptors)
            continue;  // another user's process: /proc does not show its descriptors
        bool holds = false;
        while (const dirent* fd = readdir(descriptors)) {
            struct stat opened {};
            if (fd->d_name[0] != '.' && stat((folder + "/fd/" + fd->d_name).c_str(), &opened) == 0
                && opened.st_dev == target.st_dev && opened.st_ino == target.st_ino) {
                holds = true;
                // One match is enough, and stopping here lists a process once however many
                // descriptors it has on the device.
                break;
            }
        }
        closedir(descriptors);
        if (holds)
            holders.push_back({pid, readLine(folder + "/comm")});
    }
    closedir(processes);
    // readdir() promises no order, so sorting keeps the report steady.
    std::sort(holders.begin(), holders.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return holders;
}

PortDiagnosis diagnosePort(const std::string& device)
{
    struct stat info {};
    if (stat(device.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {PortProblem::NoSuchDevice, "no such device (\"zendrik-ports list\" shows the serial devices)"};
        return {PortProblem::Other, std::strerror(errno)};
    }
    if (!S_ISCHR(info.st_mode))
        return {PortProblem::NotSerial, "not a serial device (not a character device)"};
    // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps the
    // open from waiting for a carrier signal.
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            return permissionDenied(info);
        // A terminal put in exclusive mode refuses the open itself; a holder that only took the
        // lock is found by flock() below.
        if (error == EBUSY)
            return busy(device);
        if (error == ENXIO || error == ENODEV)
            return {PortProblem::NoSuchDevice, "no such device: the device node has no hardware behind it"};
        return {PortProblem::Other, std::strerror(error)};
    }
    // The same order as the library: the lock first, then whether it is a terminal at all.
    termios tio {};
    PortDiagnosis diagnosis;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        diagnosis = busy(device);
    else if (tcgetattr(fd, &tio) != 0)
        diagnosis = {PortProblem::NotSerial, "not a serial device (no terminal settings)"};
    close(fd);
    return diagnosis;
}

}  // namespace zendrik::ports
