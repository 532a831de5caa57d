// Firefox ESR showing a page, for the web build's tests in the second
// browser engine.
#pragma once

#include "menu_fixture.h"
#include "project.h"
#include "tests_settings.h"
#include "xvfb.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace menu {

using namespace harness;

// The page in Firefox ESR, the second browser engine: in kiosk mode (no
// browser window around the page) on an Xvfb of the page's size, the
// harness's own, as headless Firefox has no WebGL here; the screen is read
// as the native window is. Its profile is its own, with the preferences of
// kit/check/harness/firefox-user.js.
class Firefox {
public:
    // URL in Firefox on an Xvfb of this size.
    Firefox(const std::string& url, int width, int height)
        : xvfb_(std::to_string(width) + "x" + std::to_string(height) + "x24"), desktop_(xvfb_.display()),
          profile_(harness::temporaryFolder("firefox-profile"))
    {
        std::filesystem::copy_file(FIREFOX_PREFERENCES, profile_ + "/user.js");
        firefox_ = std::make_unique<Process>(
            std::vector<std::string>{FIREFOX, "--kiosk", "--no-remote", "--profile", profile_, url},
            std::vector<std::string>{"DISPLAY=" + xvfb_.display(), "HOME=" + profile_, "MOZ_CRASHREPORTER_DISABLE=1",
                                     std::string("PATH=") + std::getenv("PATH")});
    }
    ~Firefox()
    {
        firefox_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(profile_, ignored);
    }
    Firefox(const Firefox&) = delete;
    Firefox& operator=(const Firefox&) = delete;

    Desktop& desktop() { return desktop_; }

    // Its one window, once titled as the page is, watched for frames, at the
    // page's size: with no window manager to make it fullscreen, kiosk mode
    // leaves it at Firefox's first size, the page filling it.
    Window window(const std::string& pageTitle, int width, int height)
    {
        const std::string firefoxTitle = titleOf(pageTitle);
        const std::vector<Window> titled = desktop_.waitForWindows(firefoxTitle, milliseconds(60000));
        if (titled.size() != 1) {
            throw std::runtime_error(std::to_string(titled.size()) + " Firefox windows titled " + firefoxTitle + "; " +
                                     firefox_->describe());
        }
        desktop_.watch(titled.front());
        desktop_.move(titled.front(), 0, 0);
        desktop_.resize(titled.front(), width, height);
        return titled.front();
    }

    // Firefox titles its window with the page's title and its own name
    // ("Mozilla Firefox" alone until the page is in).
    static std::string titleOf(const std::string& pageTitle) { return pageTitle + " \u2014 Mozilla Firefox"; }

private:
    Xvfb xvfb_;
    Desktop desktop_;
    std::string profile_;
    std::unique_ptr<Process> firefox_;
};

}  // namespace menu
