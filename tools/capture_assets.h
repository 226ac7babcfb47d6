// The demo's assets for `capture`, from any directory: the demo's loaders read "assets/..."
// under the working directory, and the tool keeps it that way.
#pragma once

#include <string>
#include <vector>

// Runs the demo's loaders against the asset directory `dir`. The working directory is the
// same before and after. False with a reason when `dir` cannot be put in place.
bool capture_load_assets(const std::string& dir, std::string* error);
// After loading: one line for each asset file the frames are drawn without, missing or not
// loaded, in loading order ("DIR/crt.obj: missing").
std::vector<std::string> capture_asset_problems(const std::string& dir);
