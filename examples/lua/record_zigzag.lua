-- Records a paint script rather than changing pixels: one zigzag stroke
-- across the picture, in the colour found at its centre, into
-- scripts/luapaint.srp under the start directory. Slider 1 sets the number
-- of zigzags (0 gives 4); slider 2 the brush size as a share of the height.
local teeth = math.floor(sliderVal1 * 20)
if teeth < 1 then teeth = 4 end
local size = math.floor(sliderVal2 * height)
if size < 1 then size = 10 end

paint_open(1)
paint_brush_size(size)
paint_brush_opacity(100)
paint_brush_color(get_rgb(math.floor(width / 2), math.floor(height / 2)))

local top, bottom = height * 0.25, height * 0.75
paint_stroke_start(0, 0)
for i = 0, teeth * 2 do
  local x = width * i / (teeth * 2)
  local y = top
  if i % 2 == 1 then y = bottom end
  -- Pressure rises towards the middle of the stroke and falls again.
  local p = 1 - math.abs(i - teeth) / teeth
  paint_stroke_pos(x, y, p)
end
paint_stroke_stop()
paint_close()
