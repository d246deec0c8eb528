#pragma once

// BaseUtils2: Text and list helpers.
