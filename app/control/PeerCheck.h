// Who is at the other end of a Unix-domain socket, and whether they may
// drive the board: only the user the program runs as.
#pragma once

#include <sys/types.h>

#include <optional>

// The peer's user id from the kernel (SO_PEERCRED); nothing when the
// descriptor gives none.
std::optional<uid_t> peerUid(int socketDescriptor);

bool peerAllowed(std::optional<uid_t> peer, uid_t ownUid);
