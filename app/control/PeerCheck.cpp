/*
 * Asks the kernel which user holds the other end of a socket and compares that with the program's
 * own user.
 */
#include "PeerCheck.h"

#include <sys/socket.h>

std::optional<uid_t> peerUid(int socketDescriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool peerAllowed(std::optional<uid_t> peer, uid_t ownUid)
{
    // An unknown peer is refused, and so is root unless the program itself runs as root.
    return peer && *peer == ownUid;
}
