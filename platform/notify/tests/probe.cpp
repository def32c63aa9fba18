// Starts a notification server the way a program does and reports that it goes on:
// the bus tests run it in an environment without a session bus.
#include <QtCore/QCoreApplication>
#include <cstdio>

#include "platform/notify/notify.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto serving = brindle::notify::StartServer(
      "LumoView", "notify", [](const std::string&, brindle::notify::Reply reply) { reply(); });
  if (!serving.notice.ok()) std::fprintf(stderr, "%s\n", serving.notice.message().c_str());
  std::printf("%s\n", serving.server ? "serving" : "running without notifications");
  return 0;
}
