-- HSV shift: turns every hue around the colour wheel by slider 1 (0..1 is
-- 0..360 degrees) and raises saturation by slider 2 (0 keeps it, 1 doubles
-- it). Greys have no hue and stay grey.
local shift = sliderVal1 * 360
local saturation = 1 + sliderVal2
for y = 0, height - 1 do
  for x = 0, width - 1 do
    local h, s, v = get_hsv(x, y)
    if h < 0 then
      h = 0
    else
      h = (h + shift) % 360
    end
    set_hsv(x, y, h, s * saturation, v)
  end
  if is_escape() == 1 then return end
end
