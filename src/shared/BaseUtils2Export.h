#pragma once

// BaseUtils2: Grid export.
