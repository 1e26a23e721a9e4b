-- Invert: every colour channel becomes its opposite; alpha stays as it is.
-- Press Escape to stop early; the rows done so far are kept.
for y = 0, height - 1 do
  for x = 0, width - 1 do
    local r, g, b = get_rgb(x, y)
    set_rgb(x, y, 1 - r, 1 - g, 1 - b)
  end
  if is_escape() == 1 then return end
end
