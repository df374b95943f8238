#pragma once
// What tests use to stand in for the user, in one place: input injected at window coordinates
// (Input.h), running a thread's queue until idle (RunUntilIdle in Window.h), answers to modal
// boxes (Modal.h), the folder browser and pop-up menus (ShellDialogs.h), tray-icon clicks
// (TrayIcon.h) and exported window images (DisplayHost.h). These helpers answer modal boxes
// by clicking one of their controls. Thread-safe; the answers run on the box's thread.
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Input.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ShellDialogs.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/Window.h"

namespace plat {

// Every modal loop that starts from now on is answered with a click on its child control
// `controlId` (a direct child with that id; nothing happens when there is none).
void AnswerModalsWithClick(uint32_t controlId);
// Removes any modal answer or hook.
void ClearModalAnswers();

}  // namespace plat
