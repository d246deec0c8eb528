#pragma once

// BaseUtils2: Settings-value and file encryption.
