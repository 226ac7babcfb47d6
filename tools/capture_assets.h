// The demo's asset files as `capture` reports them.
#pragma once

#include <string>
#include <vector>

// After loading: one line for each asset file the frames are drawn without, missing or not
// loaded, in loading order ("DIR/crt.obj: missing").
std::vector<std::string> capture_asset_problems(const std::string& dir);
