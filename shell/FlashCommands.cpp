#include "shell/FlashCommands.h"

#include "flash/MProgram.h"

namespace MCommands::Shell {

void IProgram(CommandCall &c) { c.handlerResult = MFlash::IProgram(); }

void Program(CommandCall &c) { c.handlerResult = MFlash::Program(); }

} // namespace MCommands::Shell
