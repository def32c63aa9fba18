# Notification handling on arbitrary service, topic and command bytes: the bus mapping,
# the command's trip through UTF-8, and tamsel's window taking the commands.
if(TARGET brindle_notify_address AND TARGET brindle_manager)
  brindle_fuzz(notify_command SOURCES ${CMAKE_CURRENT_LIST_DIR}/notify_command.cpp
    LIBS brindle_notify_address brindle_manager brindle_winreg brindle_codepage)
endif()
