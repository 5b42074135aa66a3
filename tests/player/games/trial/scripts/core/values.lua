-- The value classes the engine's natives build and read (each a global table with raw New
-- and Get, the metatable of its values), and the tag function that tells them apart.
local tags = {Vector2 = 1, Vector3 = 2, Vector4 = 3, Color = 4, Quaternion = 5, Ray = 6, Bounds = 7,
              LayerMask = 8, RaycastHit = 9}

local function class(name, fields)
    local c = {__valueTag = tags[name]}
    c.__index = c
    c.New = function(...)
        local v, args = {}, {...}
        for i, f in ipairs(fields) do v[f] = args[i] end
        return setmetatable(v, c)
    end
    c.Get = function(v)
        local out = {}
        for i, f in ipairs(fields) do out[i] = v[f] end
        return unpack(out, 1, #fields)
    end
    c.__tostring = function(v) return name .. "(" .. table.concat({c.Get(v)}, ", ") .. ")" end
    _G[name] = c
    return c
end

class("Vector2", {"x", "y"})
class("Vector3", {"x", "y", "z"})
class("Vector4", {"x", "y", "z", "w"})
class("Quaternion", {"x", "y", "z", "w"})
class("Color", {"r", "g", "b", "a"})
class("Ray", {"origin", "direction"})
class("Bounds", {"center", "extents"})
class("LayerMask", {"value"})
class("RaycastHit", {"collider", "distance", "normal", "point"})

function GetLuaValueType(value)
    local meta = type(value) == "table" and getmetatable(value)
    return meta and rawget(meta, "__valueTag") or 0
end
