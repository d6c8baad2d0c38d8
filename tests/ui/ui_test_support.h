// Shared pieces of the dialog tests: the headless desktop and the inspector for this test
// process, a user thread that acts while a modal dialog runs, and picture output.
#pragma once

#include "dialog_driver.h"
#include "inspector_client.h"
#include "test_support.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace uitest {

// The inspector's socket of this process; set before the first message function runs.
inline const std::string& inspectorSocket()
{
    static const std::string path = [] {
        std::string p = "/tmp/zendrik-uitest-" + std::to_string(getpid()) + ".sock";
        setenv("ZENDRIK_INSPECT", p.c_str(), 1);
        return p;
    }();
    return path;
}
inline const bool inspectorChosen = !inspectorSocket().empty();

// Runs `user` on a thread of its own while the calling thread runs `modal` (which pumps).
template <typename Modal, typename User>
auto whileUserActs(Modal&& modal, User&& user)
{
    std::thread thread(std::forward<User>(user));
    auto result = modal();
    thread.join();
    return result;
}

inline void savePicture(HWND window, const std::string& name)
{
    const zendrik::window::Picture picture = zendrik::window::windowPicture(window);
    zendrik::window::savePng(picture, testsupport::artifactDirectory() + "/" + name + ".png");
}

}  // namespace uitest
