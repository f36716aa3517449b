/* Preloaded into every test process (LD_PRELOAD): a test that tries to
 * resolve a name other than the loopback's, or to connect to an address
 * outside the loopback, stops at once with a message that names it. So a
 * test that would have reached another machine fails instead of passing
 * quietly on a machine without a network. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static void Refuse(const char* what, const char* where) {
  char program[256] = "?";
  const ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
  if (n > 0) program[n] = '\0';
  fprintf(stderr, "\nloopback guard: %s tried to %s %s; tests stay on the loopback\n", program, what, where);
  fflush(stderr);
  abort();
}

static int LoopbackName(const char* node) {
  static const char* const names[] = {"localhost", "localhost.localdomain", "ip6-localhost", "::1", NULL};
  for (int i = 0; names[i] != NULL; ++i) {
    if (strcmp(node, names[i]) == 0) return 1;
  }
  struct in_addr v4;
  if (inet_pton(AF_INET, node, &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  return 0;
}

static int LoopbackAddress(const struct sockaddr* address) {
  if (address->sa_family == AF_INET) {
    const struct sockaddr_in* v4 = (const struct sockaddr_in*)address;
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (address->sa_family == AF_INET6) {
    const struct in6_addr* v6 = &((const struct sockaddr_in6*)address)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(v6)) return 1;
    return IN6_IS_ADDR_V4MAPPED(v6) && v6->s6_addr[12] == 127;
  }
  return 1; /* local sockets and the rest are not the network */
}

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
  typedef int (*Real)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
  static Real real = NULL;
  if (real == NULL) real = (Real)dlsym(RTLD_NEXT, "getaddrinfo");
  if (node != NULL && !LoopbackName(node)) Refuse("resolve", node);
  return real(node, service, hints, res);
}

int connect(int fd, const struct sockaddr* address, socklen_t length) {
  typedef int (*Real)(int, const struct sockaddr*, socklen_t);
  static Real real = NULL;
  if (real == NULL) real = (Real)dlsym(RTLD_NEXT, "connect");
  if (address != NULL && !LoopbackAddress(address)) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (address->sa_family == AF_INET) {
      inet_ntop(AF_INET, &((const struct sockaddr_in*)address)->sin_addr, text, sizeof text);
    } else {
      inet_ntop(AF_INET6, &((const struct sockaddr_in6*)address)->sin6_addr, text, sizeof text);
    }
    Refuse("connect to", text);
  }
  return real(fd, address, length);
}
