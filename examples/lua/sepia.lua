-- Sepia: a warm brown print tone. Slider 1 brings the original colours back:
-- 0 gives full sepia, 1 leaves the picture as it was.
local keep = sliderVal1
for y = 0, height - 1 do
  for x = 0, width - 1 do
    local r, g, b = get_rgb(x, y)
    local sr = 0.393 * r + 0.769 * g + 0.189 * b
    local sg = 0.349 * r + 0.686 * g + 0.168 * b
    local sb = 0.272 * r + 0.534 * g + 0.131 * b
    -- set_rgb holds each value to 0..1, so bright pixels simply saturate.
    set_rgb(x, y, sr + (r - sr) * keep, sg + (g - sg) * keep, sb + (b - sb) * keep)
  end
  if is_escape() == 1 then return end
end
