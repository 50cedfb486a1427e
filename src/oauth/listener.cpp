#include <unistd.h>

#include "oauth/state.h"

namespace oauth {

Listener& Listener::operator=(Listener&& o) noexcept {
  if (this != &o) {
    if (fd >= 0) ::close(fd);
    fd = o.fd;
    port = o.port;
    o.fd = -1;
  }
  return *this;
}

Listener::~Listener() {
  if (fd >= 0) ::close(fd);
}

}  // namespace oauth
