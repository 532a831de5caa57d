/*
 * Supplies the base class with a server command line and recognises the running server by its
 * "VNC-" names.
 */
#include "xtigervnc.h"

#include "harness_settings.h"

namespace harness {

// Without -noreset the server would reset when its last client disconnects.
Xtigervnc::Xtigervnc()
    : XServerProcess({HARNESS_XTIGERVNC, "-geometry", "1600x1200", "-depth", "24", "-SecurityTypes", "None", "-rfbport",
                      "-1", "-nolisten", "tcp", "-noreset"})
{
}

bool Xtigervnc::shows(const XServerLook& look) const
{
    return allNamed(look, "VNC-");
}

}  // namespace harness
