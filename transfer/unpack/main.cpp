#include "platform/context.h"
#include "transfer/unpack/unpack.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return dwx::RunWithRealContext("dwxunpk",
                                 [&](dwx::Context& ctx) { return dwx::RunDwxunpk(ctx, args); });
}
