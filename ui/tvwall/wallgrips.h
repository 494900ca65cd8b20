#pragma once
// The grips of the wall's frame and of its monitors: only those that resize
// (right and bottom) are shown. The top and left grips, centred on edges the
// view clips, would show as stray dark squares that do nothing.
class FormResizer;

// FormResizer::setState for the grips that resize; the others stay hidden.
void SetWallGrips(FormResizer *resizer, int state);
