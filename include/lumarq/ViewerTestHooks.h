// Requests a test may send to the running viewer for windows whose own
// commands come later. Registered window messages, sent to the frame.
#pragma once

// Creates the channel list window when needed and shows it without taking
// the activation; the result is 1 when the window shows, else 0.
#define LUMARQ_SHOW_CHANNEL_LIST_HOOK "Lumarq.ShowChannelListHook"
