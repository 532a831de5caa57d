// A private Xvfb, X.Org's virtual framebuffer server, with no window manager.
#pragma once

#include "display_server.h"

namespace harness {

class Xvfb : public DisplayServer {
public:
    explicit Xvfb(const std::string& screen = "1600x1200x24");
    ~Xvfb() override;

    const std::string& display() const override { return display_; }
    bool placesWindows() const override { return false; }
    void kill() override;

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace harness
