/*
 * Starts an Xtigervnc X server with a 1600x1200, 24-bit screen, keeping its pid so that
 * destruction or kill() ends it.
 */
#include "xtigervnc.h"

namespace harness {

Xtigervnc::Xtigervnc()
{
    pid_ = startXServer({HARNESS_XTIGERVNC, "-geometry", "1600x1200", "-depth", "24", "-SecurityTypes", "None",
                         "-rfbport", "-1", "-nolisten", "tcp", "-noreset"},
                        display_);
}

Xtigervnc::~Xtigervnc()
{
    killAndWait(pid_);
}

void Xtigervnc::kill()
{
    killAndWait(pid_);
}

}  // namespace harness
