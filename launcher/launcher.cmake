# The launcher `tarvex`: reads the opening commands, starts the engine program built for
# the announced rule and relays the game. It lands in the same folder as the engines,
# where it looks for them.
add_library(tarvex_launcher STATIC
  launcher/child_channel.cpp
  launcher/child_process.cpp
  launcher/engine_command_line.cpp
  launcher/opening_commands.cpp
  launcher/output_line.cpp
  launcher/rule_selection.cpp)
target_link_libraries(tarvex_launcher PUBLIC tarvex_common)

add_executable(tarvex launcher/launcher_main.cpp)
target_link_libraries(tarvex PRIVATE tarvex_launcher)
