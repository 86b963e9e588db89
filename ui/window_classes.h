// The window class names of the program. Every copy uses the same ones: the single-instance
// check finds a running copy by its application window's class and title.
#pragma once

namespace velmora {

inline constexpr char kClassPrefix[] = "Velmora";
inline constexpr char kApplicationClass[] = "VelmoraApp";
inline constexpr char kMainClass[] = "VelmoraMain";
inline constexpr char kAboutClass[] = "VelmoraAbout";
inline constexpr char kOptionsClass[] = "VelmoraOptions";
inline constexpr char kSearchClass[] = "VelmoraSearch";
inline constexpr char kProgressClass[] = "VelmoraProgress";
inline constexpr char kTrayClass[] = "VelmoraTray";

}  // namespace velmora
