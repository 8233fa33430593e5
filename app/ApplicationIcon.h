#pragma once

// Gives the application its icon. The picture is large and takes a while to
// read, so it is read on a thread of its own the first time this is called,
// and every window shows it as soon as it is ready; the windows are not kept
// from showing in the meantime.
void useApplicationIcon();
