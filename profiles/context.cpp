// SPDX-License-Identifier: GPL-2.0-or-later
#include "profiles/context.h"

#include "ui/colours.h"
#include "ui/windows.h"
#include "util/version.h"

namespace hauler {

std::string AboutLine() {
  return std::string("Hauler ") + kVersion +
         ", forwarding voor KX. (c) Do Dizirarove.";
}

void ExitProgram(Context& ctx) {
  ctx.fs.ChangeDir(ctx.startDir);
  ctx.con.ShowCursor();
  // Row 25 lies outside the window that saves the user's screen, so the
  // about line stays there after the end.
  Screen& s = ctx.con.screen;
  s.Window(1, 25, 80, 25);
  s.SetTextAttr(ColourAttr(kLightGray, kBlack));
  s.ClrScr();
  s.Write(AboutLine());
  if (ctx.interactive() && !ctx.con.windows.entries.empty())
    CloseWindow(ctx.con);
  s.Window(1, 1, 80, 25);
  s.GotoXY(ctx.startCursorX, ctx.startCursorY);
  throw ExitRequest{0, AboutLine()};
}

}  // namespace hauler
