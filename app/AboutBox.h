#pragma once

class QMessageBox;

// The maker's web site, shown and opened by the About box.
inline constexpr auto makerWebsite = "https://ostravel.com/tarnwick";

// Gives the box the About title, icon and text.
void fillAboutBox(QMessageBox &box);
