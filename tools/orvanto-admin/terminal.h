#pragma once

namespace orv::admin {

// While it lives, a terminal on the file descriptor does not show what is
// typed (a password); anything other than a terminal is left alone.
class NoEcho {
public:
    explicit NoEcho(int fd);
    ~NoEcho();
    NoEcho(const NoEcho &) = delete;
    NoEcho &operator=(const NoEcho &) = delete;

    // True when echo was turned off (the descriptor is a terminal).
    bool active() const { return m_active; }

private:
    int m_fd;
    bool m_active = false;
    unsigned m_previousLocalFlags = 0;
};

} // namespace orv::admin
