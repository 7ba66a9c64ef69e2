#include "tools/orvanto-admin/write_whole.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace orv::admin {

int writeWhole(int fd, const QByteArray &bytes) {
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor that does not block (as some supervisors hand
            // their children) is full for now: wait until its reader makes
            // room. A reader gone shows as an error at the next write.
            pollfd room{fd, POLLOUT, 0};
            if (::poll(&room, 1, -1) < 0 && errno != EINTR)
                return errno;
            continue;
        }
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        data += written;
        left -= written;
    }
    return 0;
}

} // namespace orv::admin
