#pragma once
// The client program (billiards): a window on the practice table of a discipline, played with
// a mouse or a finger, drawn with the GLES renderer and the UI painter, with sound. With
// --screenshot it renders a few frames headless (SDL's offscreen driver, or Xvfb) and writes
// the last one to a PNG file. See --help.

#include <ostream>
#include <string>
#include <vector>

int RunClient(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
