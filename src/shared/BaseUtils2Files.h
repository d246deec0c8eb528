#pragma once

// BaseUtils2: File, version and text-encoding helpers.
