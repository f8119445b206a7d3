// 4 x 4 float matrices used with row vectors (p x M): rows 0 to 2 the X, Y and Z axes, row 3 the translation,
// the layout the device takes for its transforms. Every operation writes this matrix from its arguments, and
// reads all its sources first, so the destination may be one of them. Sines and cosines are the table sine's.
#pragma once

struct Vector;

struct Matrix
{
    float m[4][4];

    void SetIdentity();
    // Rows 0-2 become identity rows; row 3 kept.
    void SetIdentityRotation();
    // Rows 0-2 (fourth column included) from pMatrix; row 3 kept.
    void CopyRotation(const Matrix* pMatrix);
    // Row 3 (all four floats) from pMatrix.
    void CopyTranslation(const Matrix* pMatrix);
    // Row 3 = (x, y, z, 1).
    void SetTranslation(const Vector* pVector);

    // Rotations about X, Y and Z into rows 0-2; row 3 kept. A positive yaw carries +X towards +Z.
    void SetRotationPitch(float angle);
    void SetRotationYaw(float angle);
    void SetRotationRoll(float angle);
    // Rows 0-2 = Pitch(x) x Yaw(y) x Roll(z); row 3 kept.
    void SetRotationPYR(const Vector* pAngles);

    void Transpose(const Matrix* pMatrix);
    // Upper 3 x 3 transposed, fourth column of rows 0-2 zero, row 3 copied.
    void Transpose3x3(const Matrix* pMatrix);
    // Inverse of a rotation (orthonormal rows 0-2) plus translation.
    void InverseSimple(const Matrix* pMatrix);
    // Inverse of any affine matrix: adjugate over determinant (left unscaled when singular). The fourth column
    // of rows 0-2 and the last float of row 3 are not written.
    void Inverse(const Matrix* pMatrix);

    // Rows 0-2 = 3 x 3 product, fourth column 0; row 3 kept.
    void Multiply3x3(const Matrix* pMatrix1, const Matrix* pMatrix2);
    // Affine product: rows 0-2 as Multiply3x3, row 3 = t1 x R2 + t2, fourth column (0, 0, 0, 1).
    void Multiply4x3(const Matrix* pMatrix1, const Matrix* pMatrix2);
    void Multiply4x4(const Matrix* pMatrix1, const Matrix* pMatrix2);

    // Copy of pMatrix with the first three columns of rows 0-2 scaled.
    void Scale(const Matrix* pMatrix, float scale);
    // Copy of pMatrix with row 0 scaled by x, row 1 by y, row 2 by z (first three columns).
    void Scale(const Matrix* pMatrix, const Vector* pScale);
    // Copy of pMatrix with pVector added to the translation.
    void Translate(const Matrix* pMatrix, const Vector* pVector);
    // pMatrix x a yaw rotation (4 x 4: the translation turns too).
    void RotateYaw(const Matrix* pMatrix, float angle);
    // pMatrix x SetRotationPYR(pAngles) (4 x 4).
    void RotatePYR(const Matrix* pMatrix, const Vector* pAngles);
};

// Files and the device read matrices as they stand.
static_assert(sizeof(Matrix) == 64, "Matrix is sixteen floats, row by row");
