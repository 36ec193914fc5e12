#include "platform/context.h"
#include "transfer/pack/pack.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return dwx::RunWithRealContext("dwxpack",
                                 [&](dwx::Context& ctx) { return dwx::RunDwxpack(ctx, args); });
}
