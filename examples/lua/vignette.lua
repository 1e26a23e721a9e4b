-- Vignette: darkens the picture towards its corners. Slider 1 is the
-- strength (1 turns the corners black), slider 2 the share of the distance
-- to the corners that stays untouched around the centre.
local strength = sliderVal1
local inner = sliderVal2
local cx, cy = (width - 1) / 2, (height - 1) / 2
local reach = math.sqrt(cx * cx + cy * cy)
if reach == 0 then reach = 1 end
for y = 0, height - 1 do
  local dy = y - cy
  for x = 0, width - 1 do
    local dx = x - cx
    local d = math.sqrt(dx * dx + dy * dy) / reach
    local t = 0
    if d > inner and inner < 1 then t = (d - inner) / (1 - inner) end
    local f = 1 - strength * t * t
    local r, g, b = get_rgb(x, y)
    set_rgb(x, y, r * f, g * f, b * f)
  end
  if is_escape() == 1 then return end
end
