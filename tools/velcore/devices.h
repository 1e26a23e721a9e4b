// Helpers shared by the device commands of the command-line host.
#pragma once

#include <string>
#include <vector>

// Writes the import buffer to `out` by its extension and empties the buffer;
// false when it holds no image or the file was not written.
bool write_import(const char* out);

// A fresh private folder for temporary files; "" when none can be made.
std::string temporary_folder();
