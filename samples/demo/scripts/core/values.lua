-- The other value classes the engine's natives read (opentolualibs takes them from the
-- globals), and the type test they ask values with. The sample makes only vectors and
-- colours; the rest are there, empty, because opentolualibs wants every one of them.
local Vector3 = require "core.vector3"

local Color = {}
Color.__index = Color
function Color.New(r, g, b, a) return setmetatable({r = r or 0, g = g or 0, b = b or 0, a = a or 1}, Color) end
function Color.Get(c) return c.r, c.g, c.b, c.a end
_G.Color = Color

for _, name in ipairs({"Vector2", "Vector4", "Quaternion", "Ray", "Bounds", "LayerMask", "RaycastHit"}) do
    _G[name] = _G[name] or {}
end
-- The natives' tags: 2 a Vector3, 4 a Color, 0 anything else.
function GetLuaValueType(value)
    local meta = type(value) == "table" and getmetatable(value)
    if meta == Vector3 then return 2 end
    if meta == Color then return 4 end
    return 0
end

return Color
