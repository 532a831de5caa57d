#include "xvfb.h"

namespace harness {

Xvfb::Xvfb(const std::string& screen)
{
    pid_ = startXServer({HARNESS_XVFB, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, display_);
}

Xvfb::~Xvfb()
{
    killAndWait(pid_);
}

void Xvfb::kill()
{
    killAndWait(pid_);
}

}  // namespace harness
