// SPDX-License-Identifier: Zlib
// What only the page's platform knows, for apps that want to say more in the browser than the
// files' absence tells them. Declared for programs built with marzipan_add_web_app.
#pragma once

// Why the page could not fetch the asset `name` (one of the app's ASSETS), for instance
// "HTTP 404", or null when it was fetched (or is not an asset of the app). The text stays valid
// until the next call.
const char* app_web_asset_error(const char* name);
