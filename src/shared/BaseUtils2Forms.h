#pragma once

// BaseUtils2: Window geometry, designs and program control.
