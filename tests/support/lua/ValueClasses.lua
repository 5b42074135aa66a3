-- Value classes as a game's scripts define them, for tests of the native value types and
-- of the bindings built on them. Each class is a global table with raw "New" and "Get"
-- fields (the native side reads them raw) and is also the metatable of its values.
--
-- Tags returned by GetLuaValueType (the bindings rely on Color = 4, Ray = 6, Bounds = 7):
--   0 anything else, 1 Vector2, 2 Vector3, 3 Vector4, 4 Color, 5 Quaternion, 6 Ray,
--   7 Bounds, 8 LayerMask, 9 RaycastHit
-- Natives pass a ray as (origin, direction), bounds as (center, extents) and a raycast
-- hit as (collider, distance, normal, point); Get returns the same order.

LuaValueTag = {
    None = 0, Vector2 = 1, Vector3 = 2, Vector4 = 3, Color = 4, Quaternion = 5,
    Ray = 6, Bounds = 7, LayerMask = 8, RaycastHit = 9,
}

local function valueClass(name)
    local class = {}
    class.__index = class
    class.__valueTag = LuaValueTag[name]
    class.__tostring = function(self) return name .. "(" .. table.concat({self:Get()}, ", ") .. ")" end
    -- Vector3(1, 2, 3) reads like a constructor call in scripts.
    setmetatable(class, {__call = function(self, ...) return self.New(...) end})
    _G[name] = class
    return class
end

function GetLuaValueType(value)
    if type(value) ~= "table" then return LuaValueTag.None end
    local meta = getmetatable(value)
    return meta and rawget(meta, "__valueTag") or LuaValueTag.None
end

-- Vectors -----------------------------------------------------------------------------
local Vector2 = valueClass("Vector2")
function Vector2.New(x, y) return setmetatable({x = x or 0, y = y or 0}, Vector2) end
function Vector2.Get(v) return v.x, v.y end
function Vector2.__eq(a, b) return a.x == b.x and a.y == b.y end

local Vector3 = valueClass("Vector3")
function Vector3.New(x, y, z) return setmetatable({x = x or 0, y = y or 0, z = z or 0}, Vector3) end
function Vector3.Get(v) return v.x, v.y, v.z end
function Vector3.__add(a, b) return Vector3.New(a.x + b.x, a.y + b.y, a.z + b.z) end
function Vector3.__sub(a, b) return Vector3.New(a.x - b.x, a.y - b.y, a.z - b.z) end
function Vector3.__mul(a, k) return Vector3.New(a.x * k, a.y * k, a.z * k) end
function Vector3.__eq(a, b) return a.x == b.x and a.y == b.y and a.z == b.z end
function Vector3:Magnitude() return math.sqrt(self.x * self.x + self.y * self.y + self.z * self.z) end
function Vector3:Normalized() return Vector3.New(Mathf.Normalize(self.x, self.y, self.z)) end

local Vector4 = valueClass("Vector4")
function Vector4.New(x, y, z, w) return setmetatable({x = x or 0, y = y or 0, z = z or 0, w = w or 0}, Vector4) end
function Vector4.Get(v) return v.x, v.y, v.z, v.w end

local Quaternion = valueClass("Quaternion")
function Quaternion.New(x, y, z, w)
    return setmetatable({x = x or 0, y = y or 0, z = z or 0, w = w or 1}, Quaternion)
end
function Quaternion.Get(q) return q.x, q.y, q.z, q.w end
function Quaternion.__mul(a, b)
    return Quaternion.New(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
end

local Color = valueClass("Color")
function Color.New(r, g, b, a) return setmetatable({r = r or 0, g = g or 0, b = b or 0, a = a or 1}, Color) end
function Color.Get(c) return c.r, c.g, c.b, c.a end
function Color:Linear()
    return Color.New(Mathf.GammaToLinearSpace(self.r), Mathf.GammaToLinearSpace(self.g),
                     Mathf.GammaToLinearSpace(self.b), self.a)
end

-- Composite values ---------------------------------------------------------------------
local Ray = valueClass("Ray")
function Ray.New(origin, direction)
    return setmetatable({origin = origin, direction = direction:Normalized()}, Ray)
end
function Ray.Get(r) return r.origin, r.direction end
function Ray:GetPoint(distance) return self.origin + self.direction * distance end

local Bounds = valueClass("Bounds")
function Bounds.New(center, extents) return setmetatable({center = center, extents = extents}, Bounds) end
function Bounds.Get(b) return b.center, b.extents end
function Bounds:Min() return self.center - self.extents end
function Bounds:Max() return self.center + self.extents end

local LayerMask = valueClass("LayerMask")
function LayerMask.New(mask) return setmetatable({value = mask or 0}, LayerMask) end
function LayerMask.Get(m) return m.value end

local RaycastHit = valueClass("RaycastHit")
function RaycastHit.New(collider, distance, normal, point)
    return setmetatable({collider = collider, distance = distance, normal = normal, point = point}, RaycastHit)
end
function RaycastHit.Get(h) return h.collider, h.distance, h.normal, h.point end
