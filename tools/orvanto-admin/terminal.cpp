/*
 * Hides typed characters by clearing a flag in the terminal's settings, and puts the saved local
 * flags back on destruction.
 */
#include "tools/orvanto-admin/terminal.h"

#include <termios.h>
#include <unistd.h>

namespace orv::admin {

NoEcho::NoEcho(int fd)
    : m_fd(fd) {
    termios settings{};
    if (fd < 0 || !isatty(fd) || tcgetattr(fd, &settings) != 0)
        return;
    m_previousLocalFlags = settings.c_lflag;
    settings.c_lflag &= ~tcflag_t(ECHO);
    settings.c_lflag |= ECHONL; // the Enter still moves to the next line
    m_active = tcsetattr(fd, TCSANOW, &settings) == 0;
}

NoEcho::~NoEcho() {
    if (!m_active)
        return;
    // Reads the settings afresh, so that changes made meanwhile outside the local flags are kept.
    termios settings{};
    if (tcgetattr(m_fd, &settings) != 0)
        return;
    settings.c_lflag = tcflag_t(m_previousLocalFlags);
    tcsetattr(m_fd, TCSANOW, &settings);
}

} // namespace orv::admin
