// Starts a notification server the way a program does and reports that it goes on:
// the bus tests run it in an environment without a session bus.
#include <QtCore/QCoreApplication>
#include <cstdio>

#include "platform/notify/notify.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  auto server = brindle::notify::StartServer(
      "LumoView", "notify", [](const std::string&, brindle::notify::Reply reply) { reply(); },
      nullptr);
  std::printf("%s\n", server ? "serving" : "running without notifications");
  return 0;
}
