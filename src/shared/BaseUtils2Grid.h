#pragma once

// BaseUtils2: Grid helpers.
